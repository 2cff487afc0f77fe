#pragma once

// Where the sidecar keeps the recording it hands to a user's speech
// recogniser program: a private folder, `<temporary folder>/kestrelon-
// utterances-<uid>` (0700, ours, not a link). Each recording stays locked
// while the sidecar that wrote it lives, so a start can remove every
// recording a killed or crashed sidecar left behind without touching those
// of one still running.
//
//     remove_abandoned_recordings(tmp);              // at start
//     auto wav = TRY(HeldRecording::create(tmp, encode_wav(samples)));
//     run(program, wav.path());                      // removed when wav ends

#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <string>
#include <string_view>

namespace kestrelon {

// The private folder inside `temporary_directory`, created when missing;
// fails when it is not a folder only we can use.
Result<std::string> private_recording_folder(const std::string& temporary_directory);

// One recording in the private folder, locked while this object lives and
// removed when it ends.
class HeldRecording {
public:
    static Result<HeldRecording> create(const std::string& temporary_directory,
                                        std::string_view bytes);
    HeldRecording(HeldRecording&& other) noexcept;
    HeldRecording& operator=(HeldRecording&&) = delete;
    HeldRecording(const HeldRecording&) = delete;
    HeldRecording& operator=(const HeldRecording&) = delete;
    ~HeldRecording();

    const std::string& path() const { return path_; }

private:
    HeldRecording(std::string path, UniqueFd lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}
    std::string path_;
    UniqueFd lock_;
};

// Removes every recording in the private folder that no living sidecar
// holds; a folder that is not there yet is not an error.
Status remove_abandoned_recordings(const std::string& temporary_directory);

} // namespace kestrelon
