// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of whatever can fail below the commands: success, or a fault
// and the reason in words, captured where the failure happened (a system
// call's errno is read at once, by platform's system_failure). The level
// that owns the message prints it, once.
#ifndef VORTIL_OUTCOME_H
#define VORTIL_OUTCOME_H

#include <cstdint>
#include <string>
#include <utility>

namespace vortil {

enum class Fault : uint8_t {
    kNone,
    kSystem,   // a call of the host failed: error() is its errno
    kRefused,  // the input is not what it must be (no AY file, a faulty description)
    kChanged,  // a file changed while it was used
    kTooLong,  // more than a limit takes: a file's bytes, a name's length
};

class [[nodiscard]] Outcome {
public:
    Outcome() = default;  // success
    static Outcome failure(Fault fault, std::string reason, int error = 0) {
        return Outcome(fault, std::move(reason), error);
    }

    bool ok() const { return fault_ == Fault::kNone; }
    explicit operator bool() const { return ok(); }
    Fault fault() const { return fault_; }
    const std::string& reason() const { return reason_; }
    int error() const { return error_; }  // the errno of a kSystem failure, else 0

private:
    Outcome(Fault fault, std::string reason, int error) : fault_(fault), reason_(std::move(reason)), error_(error) {}

    Fault fault_ = Fault::kNone;
    std::string reason_;
    int error_ = 0;
};

}  // namespace vortil

#endif
