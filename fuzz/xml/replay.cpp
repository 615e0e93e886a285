// Runs every file of the given folders through the fuzz entry point, so that
// the seed corpus and every crash once found stay covered by the normal tests.
#include "FuzzScheduleXml.h"
#include "storage/xml/XmlDocumentIO.h"

#include <pugixml.hpp>

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    int passed = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::printf("cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            // Seeds named nwf-* are not well-formed: a strict reader refuses them.
            pugi::xml_document document;
            if (name.startsWith(QLatin1String("nwf-")) && ParseDocumentBytes(bytes, document)) {
                std::printf("%s loaded, though it is not well-formed\n", qPrintable(file.fileName()));
                return 1;
            }
            RunScheduleXmlInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size()));
            ++passed;
        }
    }
    if (passed == 0) {
        std::printf("no inputs found\n");
        return 1;
    }
    std::printf("%d passed, 0 failed\n", passed);
    return 0;
}
