// Shows the setup assistant offscreen and enters each of its six steps, with every step's appearance
// time logged, and prints those times: the first walk, and the median and slowest of 20 more.
// Goal: every step under 150 ms, so that in normal use no slow-step line is logged.
#include "app/wizard/WizardModel.h"
#include "app/wizard/WizardWindow.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace dotwren;

namespace {

constexpr int walks = 21;

// Standard error goes to a file while the walks run, so that the log lines can be read back.
class CapturedErrors {
public:
    CapturedErrors()
        : m_path(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/assistant_steps.log")
        , m_saved(dup(STDERR_FILENO))
    {
        const int file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }

    // The step times of the log, in the order they were logged.
    std::vector<std::pair<std::string, int>> finish()
    {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::ifstream in(m_path);
        std::vector<std::pair<std::string, int>> times;
        const std::string lead = "Setup assistant: ";
        for (std::string text; std::getline(in, text);) {
            const auto start = text.find(lead);
            const auto took = text.find(" took ");
            if (start == std::string::npos || took == std::string::npos)
                continue;
            const std::string step = text.substr(start + lead.size(), took - start - lead.size());
            times.emplace_back(step, std::stoi(text.substr(took + 6)));
        }
        std::remove(m_path.c_str());
        return times;
    }

private:
    std::string m_path;
    int m_saved;
};

void walk(WizardModel& model)
{
    for (const WizardStep step : WizardStep::allCases()) {
        model.go(step);
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setLogAllStepTimes(true);
    WizardWindow& assistant = WizardWindow::shared();
    assistant.model().demo = true;

    CapturedErrors errors;
    assistant.show(WizardStep::welcome);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    for (int round = 0; round < walks; ++round)
        walk(assistant.model());
    const auto times = errors.finish();

    std::map<std::string, std::vector<int>> byStep;
    for (const auto& [step, ms] : times)
        byStep[step].push_back(ms);
    std::printf("%-8s %10s %10s %10s %8s\n", "step", "first ms", "median ms", "slowest ms", "shown");
    bool allFast = true;
    for (const WizardStep step : WizardStep::allCases()) {
        auto samples = byStep[step.caseName()];
        if (samples.empty())
            continue;
        const int first = samples.front();
        std::sort(samples.begin(), samples.end());
        allFast = allFast && samples.back() < 150;
        std::printf("%-8s %10d %10d %10d %8zu\n", step.caseName().c_str(), first, samples[samples.size() / 2],
            samples.back(), samples.size());
    }
    std::printf("every step under 150 ms: %s\n", allFast ? "yes" : "no");
    return 0;
}
