/*
 * Runs a program with QProcess, waits for it up to a timeout and returns its exit code together
 * with both outputs. runDotwren runs the binary under test. isOneLogLine checks that text is
 * exactly one timestamped log line carrying a given message.
 */
#include "tests/support/ProgramRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace dotwren::test {

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs)
{
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    QProcess process;
    process.start(QString::fromStdString(program), arguments);
    ProgramRun run;
    // On a timeout the process is killed and status is not set; a crash also leaves it unset,
    // because only a normal exit records the code.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    // Both outputs are read after the wait, so they hold what the process wrote, even before a
    // kill.
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

ProgramRun runDotwren(const std::vector<std::string>& args) { return runProgram(DOTWREN_BINARY, args); }

bool isOneLogLine(const std::string& text, const std::string& message)
{
    // The text must open with a bracketed date and time in digits, followed by a space.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "));
    const QString line = QString::fromStdString(text);
    const QRegularExpressionMatch match = stamp.match(line);
    // The rest must equal the message plus a single newline, so a second line or a missing newline
    // fails the check.
    return match.hasMatch() && line.mid(match.capturedLength()) == QString::fromStdString(message + "\n");
}

} // namespace dotwren::test
