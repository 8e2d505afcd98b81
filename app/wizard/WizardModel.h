#pragma once

#include "app/wizard/AddState.h"
#include "app/wizard/ConnectState.h"
#include "app/wizard/MediaClock.h"
#include "app/wizard/TestState.h"
#include "app/wizard/WizardStep.h"
#include "core/base/UserError.h"
#include "core/base/Uuid.h"
#include "core/settings/LabelSize.h"
#include "core/settings/Options.h"
#include "core/settings/PrinterProfile.h"
#include "links/base/NearbyDevice.h"
#include "links/ble/BleCentralState.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace dotwren {

// The setup assistant's state and every flow its buttons start: find and remember a printer, record
// the label size, install the printer queue, print and judge a test label, and apply the last choices.
// There is one in the process (shared() keeps it); the assistant and the print window
// both show it. Fields change on the main thread only, and each setter emits its change signal and
// then changed(); a setter given the value the field already holds emits nothing. Background work
// posts its results to the main thread. Views redraw through a queued call, so that the time of a
// step's appearance, taken by a call go() queues after the change, includes their drawing.
class WizardModel : public QObject {
    Q_OBJECT

public:
    explicit WizardModel(QObject* parent = nullptr);
    ~WizardModel() override;

    // The one of the process: made on first use, on the main thread, and kept for the life of the process.
    static WizardModel& shared();

    // Published fields.
    WizardStep step() const { return m_step; }
    void setStep(WizardStep step);
    const ConnectState& connect() const { return m_connect; }
    void setConnect(ConnectState connect);
    PrinterProfile profile() const { return m_profile; }
    void setProfile(PrinterProfile profile);
    // The id of the device chosen in the found list.
    const std::optional<Uuid>& selected() const { return m_selected; }
    void setSelected(std::optional<Uuid> selected);
    LabelSize label() const { return m_label; }
    void setLabel(LabelSize label);
    const AddState& add() const { return m_add; }
    void setAdd(AddState add);
    const TestState& test() const { return m_test; }
    void setTest(TestState test);
    bool openAtLogin() const { return m_openAtLogin; }
    void setOpenAtLogin(bool on);
    bool notifyFailures() const { return m_notifyFailures; }
    void setNotifyFailures(bool on);
    // The test label as it will print; a null image when there is none.
    const QImage& preview() const { return m_preview; }
    void setPreview(QImage preview);

    // Demonstration mode: no search, queue installation, test print or queue check, and nothing stored
    // by selectProfile() or finish().
    bool demo = false;
    // Called at the end of finish().
    std::function<void()> onFinish;
    // The cancel flag of the running scan, read on the job queue.
    std::atomic<bool> searchCancelled { false };

    // The options of every search, connection, print and rendering here: the stored settings with the
    // model's printer model and the device-name filter the process was started with.
    Options opts() const;

    // Shows the step and runs its entry effects.
    void go(WizardStep step);
    void next();
    void back();

    bool canChangeProfile() const;
    void selectProfile(PrinterProfile profile);

    void startSearch();
    void stopSearch();
    // A state of the Bluetooth LE central, on the main thread: once it is powered on, a last error of
    // Bluetooth being off is cleared, and a search that failed for want of Bluetooth starts again.
    void bluetoothChanged(BleCentralState state);
    void showFound(const std::vector<NearbyDevice>& devices);
    void useSelected();

    // Shows the label size the settings hold; the labels step starts from it, and so does a change
    // made elsewhere (the status menu, the print window) while the assistant is open.
    void showStoredLabel();
    void saveLabel();
    void addPrinter();
    void printTest();

    // The four answers to "How does it look?".
    void answerLooksGood();
    void answerNothingCameOut();
    void answerTooLight();
    void answerTooDark();

    void preparePreview(bool force);
    void finish();

    // Replaces the clock that times each step's appearance.
    void setMediaClock(MediaClock clock);

signals:
    void stepChanged();
    void connectChanged();
    void profileChanged();
    void selectedChanged();
    void labelChanged();
    void addChanged();
    void testChanged();
    void openAtLoginChanged();
    void notifyFailuresChanged();
    void previewChanged();
    // After any of the above.
    void changed();
    // A printer model was chosen, also in the demonstration mode: the assistant's window fits its size.
    void profileSelected(PrinterProfile profile);
    // The chosen printer model is stored: the print window rereads the print settings.
    void profileStored();
    // Adding the printer queue is over: the assistant's window takes the front back from the system's.
    void activationRequested();

private:
    template <typename Field> void assign(Field& field, Field value, void (WizardModel::*signal)());
    void logStepTime(WizardStep step, std::chrono::nanoseconds start) const;
    void enterConnect();
    void enterAdd();
    void finishSearch(const std::vector<NearbyDevice>& matches, const UserError& noMatch);
    void failConnect(const UserError& error);
    void adjustDarkness(int change);

    WizardStep m_step = WizardStep::welcome;
    ConnectState m_connect;
    PrinterProfile m_profile;
    std::optional<Uuid> m_selected;
    LabelSize m_label;
    AddState m_add;
    TestState m_test;
    bool m_openAtLogin = true;
    bool m_notifyFailures = true;
    QImage m_preview;
    MediaClock m_clock;
};

// Whether every step's appearance time is logged, not only the slow ones; false at start.
bool logAllStepTimes();
void setLogAllStepTimes(bool on);

} // namespace dotwren
