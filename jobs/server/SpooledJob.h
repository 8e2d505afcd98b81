#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotwren {

// One accepted job's file in the spool, locked by this process for as long as it holds the object.
// The file's name says how far the job came, so that a later start knows what is safe to do with it.
// Destroying the object settles the job: the file is removed, so only a process that dies leaves it.
// Its descriptors are closed on exec, so that no program started meanwhile holds the lock after the
// process has died.
class SpooledJob {
public:
    enum class Stage {
        accepted, // nothing of it has gone to the printer
        again, // printing again after a restart, nothing of it sent since
        sending, // some of it may have reached the printer
    };

    // Takes over the open, locked file of the name's stem and stage in the spool folder.
    SpooledJob(int folder, std::string stem, Stage stage, int file);
    ~SpooledJob();
    SpooledJob(SpooledJob&& other) noexcept;
    SpooledJob& operator=(SpooledJob&&) = delete;
    SpooledJob(const SpooledJob&) = delete;
    SpooledJob& operator=(const SpooledJob&) = delete;

    Stage stage() const { return m_stage; }
    std::string fileName() const;
    // The job's bytes, read from its file; throws Failure.
    std::vector<std::uint8_t> bytes() const;
    // Moves the job on and syncs the folder, so that a crash from here on finds it at that stage;
    // throws Failure when the file cannot be renamed.
    void moveTo(Stage stage);

    static std::string suffix(Stage stage);

private:
    int m_folder;
    std::string m_stem;
    Stage m_stage;
    int m_file;
};

} // namespace dotwren
