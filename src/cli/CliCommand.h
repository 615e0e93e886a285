#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>

// One command of quillow-cli: its name, its help text and its run. Run
// returns the exit status; messages go to err, results to out.
struct CliCommand {
    const char *name;
    const char *summary;
    const char *usage; // the --help text
    bool writes;       // needs the single-writer lock
    int (*run)(const QStringList &args, QTextStream &out, QTextStream &err);
};

// The options of a command line: "--name value" pairs, flags and the rest.
class CliArgs {
public:
    CliArgs(const QStringList &args, const QStringList &flags);
    bool Has(const QString &flag) const { return flags_.contains(flag); }
    QString Value(const QString &name) const;
    QStringList Values(const QString &name) const;
    const QStringList &Positional() const { return positional_; }
    const QList<QPair<QString, QString>> &Pairs() const { return pairs_; }
    // An option the command does not know, or one missing its value.
    QString Error() const { return error_; }

private:
    QStringList flags_;
    QList<QPair<QString, QString>> pairs_;
    QStringList positional_;
    QString error_;
};

const QList<CliCommand> &CliCommands();
