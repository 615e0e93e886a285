/*
 * Sorts arguments in one pass into flags, name and value pairs, and positionals; a failure is only
 * recorded, so callers must ask Error.
 */
#include "cli/CliCommand.h"

CliArgs::CliArgs(const QStringList &args, const QStringList &flags)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            positional_ << a;
        } else if (flags.contains(a)) {
            flags_ << a;
        } else if (i + 1 < args.size()) {
            // Takes the next argument even if it starts with dashes: "--out --x" gives out the
            // value "--x".
            pairs_.append({a.mid(2), args[++i]});
        } else {
            error_ = QStringLiteral("option %1 needs a value").arg(a);
        }
    }
}

QString CliArgs::Value(const QString &name) const
{
    const QStringList all = Values(name);
    return all.isEmpty() ? QString() : all.last();
}

QStringList CliArgs::Values(const QString &name) const
{
    QStringList all;
    for (const auto &[n, v] : pairs_)
        if (n == name)
            all << v;
    return all;
}
