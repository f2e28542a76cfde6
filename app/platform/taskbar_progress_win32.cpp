// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <shobjidl.h>

#include "app/platform/taskbar_progress.h"

namespace app {

namespace {

// The progress bar of Windows 7 and later in the task-bar button of the
// entry's window. An older system, or one without the interface (wine),
// shows nothing, and the run is as it was.
class TaskbarListProgress : public TaskbarProgress {
public:
    explicit TaskbarListProgress(HWND entry) : m_entry(entry) {
        // The window's thread is a COM apartment already (Qt's); this only
        // makes sure, and is undone at the end.
        m_apartment = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    ~TaskbarListProgress() override {
        if (m_list != nullptr) {
            m_list->Release();
        }
        if (m_apartment) {
            ::CoUninitialize();
        }
    }
    TaskbarListProgress(const TaskbarListProgress&) = delete;
    TaskbarListProgress& operator=(const TaskbarListProgress&) = delete;

    void Start() override { SetState(TBPF_NORMAL); }
    void SetValue(int done, int total) override {
        if (ITaskbarList3* list = List()) {
            list->SetProgressValue(m_entry, static_cast<ULONGLONG>(done),
                                   static_cast<ULONGLONG>(total));
        }
    }
    void ShowError() override { SetState(TBPF_ERROR); }
    void End() override { SetState(TBPF_NOPROGRESS); }

private:
    void SetState(TBPFLAG state) {
        if (ITaskbarList3* list = List()) {
            list->SetProgressState(m_entry, state);
        }
    }

    // Made at a run's first call, long after the task bar has made the
    // entry's button; nullptr where the system has no such interface.
    ITaskbarList3* List() {
        if (m_list == nullptr && !m_missing && m_entry != nullptr) {
            void* list = nullptr;
            if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_ITaskbarList3, &list))) {
                m_list = static_cast<ITaskbarList3*>(list);
                if (FAILED(m_list->HrInit())) {
                    m_list->Release();
                    m_list = nullptr;
                }
            }
            m_missing = m_list == nullptr;
        }
        return m_list;
    }

    HWND m_entry;
    ITaskbarList3* m_list = nullptr;
    bool m_missing = false;
    bool m_apartment = false;
};

}  // namespace

std::unique_ptr<TaskbarProgress> SystemTaskbarProgress(WId entry) {
    return std::make_unique<TaskbarListProgress>(reinterpret_cast<HWND>(entry));
}

}  // namespace app
