/*
 * Runs one fuzz input through the schedule's XML readers and writer and aborts at the first broken
 * rule. The bytes are parsed as a file and again as UTF-16 text; each document that parses is
 * loaded, range-checked, written, and read back until its text must stay the same. The file bytes
 * also go through the loader that works in parts, which has to agree with the whole-document load
 * even on input that is refused. Last, the narrow and wide value readers are compared on the start
 * of the input. Each check uses fresh databases, so only the process-wide setup is shared between
 * inputs.
 */
#include "FuzzScheduleXml.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "storage/xml/XmlDocumentIO.h"
#include "storage/xml/XmlValues.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pugixml.hpp>

namespace {

// Unlike assert, this stays active in release builds, which matters because some conditions do the
// loading themselves. The do-while makes it one statement, so it can follow an if without braces.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The store operations do nothing, so the checks work purely in memory through LoadDocument and
// BuildDocument.
class FuzzDatabase final : public ScheduleDatabase {
public:
    HRESULT Load() override { return S_OK; }
    HRESULT Save() override { return S_OK; }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Fuzz"); }
};

// The static's initialiser runs once per process, however many inputs follow. It must come before
// the first date is converted, and tzset makes the C library take up the changed zone.
void Setup()
{
    static const bool done = [] {
        // Dates round-trip exactly only without daylight-saving changes.
        setenv("TZ", "UTC", 1);
        tzset();
        MessageSeam::Enable();
        return true;
    }();
    (void)done;
}

// Times are seconds of the day, so 86399 is 23:59:59. A lecture may end at the moment it starts,
// but not earlier.
void CheckRanges(const FuzzDatabase &db)
{
    for (const Lecture *l : db.lectures) {
        FUZZ_CHECK(l->weekday >= 0 && l->weekday <= 6);
        FUZZ_CHECK(l->colorIndex >= 0 && l->colorIndex <= 7);
        FUZZ_CHECK(l->start >= 0 && l->start <= 86399);
        FUZZ_CHECK(l->end >= l->start && l->end <= 86399);
        FUZZ_CHECK(l->database == &db);
    }
}

// The text form of the database's document; the writer never fails here.
QString Written(FuzzDatabase &db, QByteArray *bytes = nullptr)
{
    // Starts as a failure, so a build that never sets the result is caught too.
    HRESULT hr = E_FAIL;
    const auto document = db.BuildDocument(&hr);
    FUZZ_CHECK(document && hr == S_OK);
    if (bytes)
        *bytes = SerializeDocumentBytes(*document);
    bool ok = false;
    const QString text = SerializeDocumentText(*document, &ok);
    FUZZ_CHECK(ok);
    return text;
}

// Reads the text into a new database and writes that out again: one full round for CheckDocument.
QString ReadWritten(const QString &text)
{
    pugi::xml_document document;
    FUZZ_CHECK(ParseDocumentText(text, document));
    FuzzDatabase db;
    FUZZ_CHECK(db.LoadDocument(document) == S_OK);
    CheckRanges(db);
    return Written(db);
}

// Whatever loads, the writer's output reads back and settles after one
// round: writing what was read of it again gives the same text.
void CheckDocument(const pugi::xml_document &document)
{
    FuzzDatabase db;
    FUZZ_CHECK(db.LoadDocument(document) == S_OK);
    CheckRanges(db);
    QByteArray bytes;
    const QString first = Written(db, &bytes);
    FUZZ_CHECK(bytes.startsWith("\xff\xfe"));
    // Two bytes of byte order mark, then two for each UTF-16 unit: a text of 3 units makes 8
    // bytes.
    FUZZ_CHECK(bytes.size() == 2 + first.size() * 2);
    pugi::xml_document fromFile;
    FUZZ_CHECK(ParseDocumentBytes(bytes, fromFile));
    FuzzDatabase fileDb;
    fileDb.LoadDocument(fromFile);
    FUZZ_CHECK(fileDb.lectures.size() == db.lectures.size() && fileDb.courses.size() == db.courses.size()
               && fileDb.tasks.size() == db.tasks.size());
    const QString second = ReadWritten(first);
    // Reading the file bytes and reading the text must lead to the same items. The first text is
    // not compared with the second, only the second with a third.
    FUZZ_CHECK(Written(fileDb) == second);
    FUZZ_CHECK(ReadWritten(second) == second);
}

// Loading the bytes a root child at a time gives what the whole document
// gives, with the content checked whole and in pieces cut at every tag start
// or every few bytes.
void CheckPartLoad(const QByteArray &bytes, bool parsed, const pugi::xml_document &document)
{
    // A parse failure decides before the root name is looked at. A document without a root element
    // has an empty name here, so it counts as NotSchedule.
    const TextLoad expected = !parsed                                                ? TextLoad::NotWellFormed
                              : std::strcmp(document.document_element().name(), "schedule") != 0 ? TextLoad::NotSchedule
                                                                                     : TextLoad::Loaded;
    FuzzDatabase whole;
    if (expected == TextLoad::Loaded)
        FUZZ_CHECK(whole.LoadDocument(document) == S_OK);
    // Unless a load is expected, whole is still empty, so a refused input must leave no items
    // behind in parts either.
    const QString items = Written(whole);
    // The last input byte picks a piece size from 2 to 65, letting the fuzzer vary it: a last byte
    // of 65 gives 2 + 1 = 3.
    const std::size_t someBytes = bytes.isEmpty() ? 2 : 2 + static_cast<unsigned char>(bytes.back()) % 64;
    for (std::size_t pieceBytes : {std::size_t(0), std::size_t(1), someBytes}) {
        FuzzDatabase parts;
        FUZZ_CHECK(LoadScheduleBytes(QByteArray(bytes), parts, 1, pieceBytes) == expected);
        FUZZ_CHECK(Written(parts) == items);
    }
}

// The UTF-8 and UTF-16 readers of numbers and dates agree.
void CheckValueReaders(const std::uint8_t *data, std::size_t size)
{
    // Leaves room for the terminator in the 65-byte buffer. A zero byte inside the data ends the
    // text earlier.
    if (size > 64)
        size = 64;
    char text[65];
    std::memcpy(text, data, size);
    text[size] = '\0';
    const QString wide = XmlValues::ToQString(text);
    FUZZ_CHECK(ParseLeadingInt(std::string_view(text)) == ParseLeadingInt(wide));
    FUZZ_CHECK(ParseDateTimeUtf8(text) == ParseDateTime(wide));
}

} // namespace

int RunScheduleXmlInput(const std::uint8_t *data, std::size_t size)
{
    Setup();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    pugi::xml_document document;
    const bool parsed = ParseDocumentBytes(bytes, document);
    if (parsed)
        CheckDocument(document);
    // Runs for unparsed input as well, since both loaders must refuse the same bytes.
    CheckPartLoad(bytes, parsed, document);

    // An odd last byte is dropped: 7 bytes give 3 units. Copying avoids reading 16-bit units from
    // a possibly unaligned address.
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    pugi::xml_document textDocument;
    if (ParseDocumentText(text, textDocument))
        CheckDocument(textDocument);

    CheckValueReaders(data, size);
    return 0;
}
