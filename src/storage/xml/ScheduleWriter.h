#pragma once
#include <QByteArray>
#include <QString>

class ScheduleDatabase;

// The schedule document of a database written straight from its items, in
// exactly the form XmlSerializer gives the document BuildDocument builds,
// without building that document.
namespace ScheduleWriter {

// The text form (one UTF-16 string).
QString Text(const ScheduleDatabase &db);
// The file form: UTF-16 little-endian with a byte-order mark.
QByteArray FileBytes(const ScheduleDatabase &db);

} // namespace ScheduleWriter
