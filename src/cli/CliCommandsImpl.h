/*
 * Declares the functions that carry out the commands, with the same signature as CliCommand's run
 * pointer so that a command table can hold them, and a shared helper for saving.
 */
#pragma once
#include <QStringList>
#include <QTextStream>

class ScheduleDatabase;

int RunList(const QStringList &args, QTextStream &out, QTextStream &err);
int RunExport(const QStringList &args, QTextStream &out, QTextStream &err);
int RunImport(const QStringList &args, QTextStream &out, QTextStream &err);
int RunRender(const QStringList &args, QTextStream &out, QTextStream &err);
int RunAdd(const QStringList &args, QTextStream &out, QTextStream &err);
int RunDone(const QStringList &args, QTextStream &out, QTextStream &err);

// Saves db, reporting a failure on err; the exit status.
int SaveOrReport(ScheduleDatabase &db, const char *command, QTextStream &err);
