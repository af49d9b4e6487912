#include "host/win32/message_box.h"

#include <mutex>
#include <utility>

namespace {

// The handler and the log live together so one lock covers both.
struct MessageBoxState {
    std::mutex mutex;
    MessageBoxHandler handler;  // empty: the default answer
    std::vector<MessageBoxRecord> log;
};

MessageBoxState& State() {
    // Never destroyed: a plug-in may show a box from its own static destructor at exit.
    static MessageBoxState* state = new MessageBoxState;
    return *state;
}

// Without a handler nobody is there to press OK, so the safe answer is Cancel.
int DefaultAnswer(const MessageBoxRecord&) { return IDCANCEL; }

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    MessageBoxRecord record{owner, text ? text : L"", caption ? caption : L"", type};
    MessageBoxHandler handler;
    {
        MessageBoxState& state = State();
        std::lock_guard lock(state.mutex);
        state.log.push_back(record);
        handler = state.handler;
    }
    // Call the handler outside the lock: it may itself show a box or read the log.
    return handler ? handler(record) : DefaultAnswer(record);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.handler = std::move(handler);
}

const std::vector<MessageBoxRecord>& MessageBoxLog() { return State().log; }

void ClearMessageBoxLog() {
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.log.clear();
}
