#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class ScheduleDatabase;

// The schedule document of a database written straight from its items, in
// exactly the form XmlSerializer gives the document BuildDocument builds,
// without building that document.
namespace ScheduleWriter {

// The text form (one UTF-16 string).
QString Text(const ScheduleDatabase &db);
// The file form: UTF-16 little-endian with a byte-order mark.
QByteArray FileBytes(const ScheduleDatabase &db);

// Takes the file form piece by piece, in order; false stops the handing on.
using Sink = std::function<bool(const char *data, qsizetype size)>;
// The file form into *bytes, each finished piece of it handed to sink while
// the rest is written, so that writing it out overlaps making it. False if
// sink failed; *bytes is whole either way.
bool FileBytes(const ScheduleDatabase &db, const Sink &sink, QByteArray *bytes);

} // namespace ScheduleWriter
