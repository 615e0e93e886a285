// quillow-cli: lists, exports, imports, renders and edits the schedule
// without a window, through the same stores as the program.
#include "cli/CliCommand.h"
#include "cli/CliCommandsImpl.h"
#include "cli/WriterLock.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"

#include <QGuiApplication>
#include <QTextStream>

// Maps command names to functions and runs the one asked for. The table is the single list of
// commands: the usage text, the help of each command, the need for the writer lock and the
// dispatch in main() are all taken from it. main() sets up Qt and the message handler, finds the
// command, takes the lock if the command writes, and returns the command's result as the exit
// code.
const QList<CliCommand> &CliCommands()
{
    // Built once and kept, so the returned reference stays valid. The boolean before each function
    // is read as writes: a command that changes the schedule must say true, or it would run
    // without the lock.
    static const QList<CliCommand> commands = {
        {"list", "list databases, courses, lectures or tasks",
         "quillow-cli list databases|courses|lectures|tasks [--db NAME]... [--json]\n"
         "  Without --db, the databases in use. --json prints a JSON array.\n",
         false, RunList},
        {"export", "write an iCalendar file",
         "quillow-cli export --ics FILE [--db NAME]...\n"
         "  Lectures become weekly events in your time zone, tasks to-dos.\n",
         false, RunExport},
        {"import", "read an iCalendar file into a database",
         "quillow-cli import FILE.ics|URL [--db NAME]\n"
         "  Into the default database, or NAME (created as a file when there is none).\n",
         true, RunImport},
        {"render", "draw the timetable into a PNG file",
         "quillow-cli render --png FILE [--portrait|--landscape-left|--landscape-right] [--zoom N]\n"
         "  The week exactly as the window paints it, with the current settings.\n",
         false, RunRender},
        {"add", "add a lecture, course or task",
         "quillow-cli add lecture --course NAME [--weekday 0-6|mon..sun] [--start H:mm] [--end H:mm]\n"
         "                        [--location TEXT] [--annotation TEXT] [--color 0-7] [--notes TEXT] [--db NAME]\n"
         "quillow-cli add course --name NAME --start yyyy-MM-dd [--end yyyy-MM-dd] [--code TEXT] [--url URL]\n"
         "                       [--abbreviation TEXT] [--notes TEXT] [--db NAME]\n"
         "quillow-cli add task --due \"yyyy-MM-dd[ HH:mm]\" [--subject TEXT] [--type TEXT] [--course NAME]\n"
         "                     [--notes TEXT] [--db NAME]\n",
         true, RunAdd},
        {"done", "tick a task off",
         "quillow-cli done TASK [--undo] [--db NAME]...\n"
         "  TASK is its number in \"list tasks\" or its subject.\n",
         true, RunDone},
    };
    return commands;
}

namespace {

// Returns 2, the code for wrong usage; main() puts 0 in its place when help was asked for.
int Usage(QTextStream &s)
{
    s << "usage: quillow-cli COMMAND [options]; quillow-cli COMMAND --help\n";
    // Names are padded to eight columns: "list" gets four spaces, "export" two. A name of eight
    // letters or more would run into its summary.
    for (const CliCommand &c : CliCommands())
        s << "  " << c.name << QString(8 - int(qstrlen(c.name)), QLatin1Char(' ')) << c.summary << "\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs fonts; nothing is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Fonts::RegisterTahoma();
    // The platform plugin is chosen during this construction, so QT_QPA_PLATFORM has to be set
    // before it.
    QGuiApplication app(argc, argv);
    // The program's own names: they decide where the stores and settings are.
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillow"));
    QTextStream out(stdout), err(stderr);
    // Nobody can answer a box here, so messages go to the error stream and a question counts as
    // answered with No. The handler refers to err, which lives until main() returns.
    SetMessageHandler([&err](const QString &text, MsgIcon, MsgButtons buttons) {
        err << text << "\n";
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    });
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h")) {
        const int rc = Usage(args.isEmpty() ? err : out);
        return args.isEmpty() ? rc : 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand &c : CliCommands()) {
        if (name != QLatin1String(c.name))
            continue;
        // Looked for anywhere among the arguments and ahead of the lock, so help for a writing
        // command is available while Quillow runs.
        if (args.contains(QStringLiteral("--help"))) {
            out << c.usage;
            return 0;
        }
        // Declared outside the condition so that the lock is held until the command has returned.
        WriterLock lock;
        if (c.writes && !lock.Acquire()) {
            err << "quillow-cli " << c.name << ": " << lock.Reason() << "\n";
            // A code of its own, so that a script can tell a held lock from wrong usage (2) or a
            // failure (1).
            return 3;
        }
        return c.run(args, out, err);
    }
    err << "quillow-cli: no command \"" << name << "\"\n";
    return Usage(err);
}
