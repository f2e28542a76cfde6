// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/taskbar_entry.h"

#include <QWidget>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#endif

namespace app {

#ifdef _WIN32

namespace {

constexpr wchar_t kOwnerClass[] = L"ProgramatorTaskbarEntry";
// Posted to the entry's window: give the activation to the program's window.
constexpr UINT kPassActivation = WM_APP + 1;
// Posted to the entry's window by its close: end the program.
constexpr UINT kEndProgram = WM_APP + 2;

HWND WindowHandle(QWidget& window) {
    return reinterpret_cast<HWND>(window.winId());
}

// The window a click on the entry brings up: the program's window, or the
// message box over it that was active last.
HWND ToActivate(HWND window) {
    const HWND popup = ::GetLastActivePopup(window);
    return popup != nullptr && ::IsWindowVisible(popup) ? popup : window;
}

}  // namespace

// The entry's window, and the watch on the program's window that minimises
// the entry in its stead.
class TaskbarEntry::Owner : public QAbstractNativeEventFilter {
public:
    Owner(QWidget& window, const QString& title, std::function<void()> endProgram)
        : m_window(WindowHandle(window)), m_endProgram(std::move(endProgram)) {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kOwnerClass;
        ::RegisterClassExW(&windowClass);
        // Visible, so that it has the entry, but of no size: nothing of it is
        // ever seen. Made visible by its style, not by ShowWindow, which
        // would take the request the program was started with.
        const std::wstring text = title.toStdWString();
        m_owner = ::CreateWindowExW(WS_EX_APPWINDOW, kOwnerClass, text.c_str(),
                                    WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                    nullptr, nullptr, instance, nullptr);
        if (m_owner == nullptr) {
            return;
        }
        ::SetWindowLongPtrW(m_owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The program's icon, as the window's.
        const auto icon = reinterpret_cast<LPARAM>(::LoadIconW(instance, L"IDI_ICON1"));
        if (icon != 0) {
            ::SendMessageW(m_owner, WM_SETICON, ICON_BIG, icon);
            ::SendMessageW(m_owner, WM_SETICON, ICON_SMALL, icon);
        }
        // A window started minimised keeps its own entry until it is first
        // restored: owned while minimised it would lie on the desktop.
        if (::IsIconic(m_window)) {
            m_deferred = true;
        } else {
            TakeOwnership();
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Owner() override {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        if (m_owner != nullptr) {
            // An owner takes the windows it owns down with it: the window
            // is given back first, so that it is destroyed by its own
            // widget alone.
            if (::IsWindow(m_window) && ::GetWindowLongPtrW(m_window, GWLP_HWNDPARENT) ==
                                            reinterpret_cast<LONG_PTR>(m_owner)) {
                ::SetWindowLongPtrW(m_window, GWLP_HWNDPARENT, 0);
            }
            ::DestroyWindow(m_owner);
        }
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg == nullptr || msg->hwnd != m_window || m_owner == nullptr) {
            return false;
        }
        if (m_deferred) {
            if (msg->message == WM_SIZE && msg->wParam != SIZE_MINIMIZED) {
                m_deferred = false;
                TakeOwnership();
            }
            return false;
        }
        // The window minimised (its minimise box, its system menu) goes with
        // the entry: the window hides and the entry is minimised; a click on
        // the entry restores both.
        if (msg->message == WM_SIZE && msg->wParam == SIZE_MINIMIZED) {
            ::ShowWindow(m_window, SW_HIDE);
            ::ShowWindow(m_owner, SW_MINIMIZE);
        }
        return false;
    }

    WId EntryWindow() const {
        return reinterpret_cast<WId>(m_owner != nullptr ? m_owner : m_window);
    }

private:
    static LRESULT CALLBACK Procedure(HWND owner, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto* self = reinterpret_cast<Owner*>(::GetWindowLongPtrW(owner, GWLP_USERDATA));
        const HWND window = self != nullptr ? self->m_window : nullptr;
        switch (message) {
            case WM_ACTIVATE:
                // The entry passes its activation on, once the activation is
                // over.
                if (LOWORD(wParam) != WA_INACTIVE && !::IsIconic(owner)) {
                    ::PostMessageW(owner, kPassActivation, 0, 0);
                }
                break;
            case kPassActivation:
                if (window != nullptr && ::IsWindowVisible(window) &&
                    ::GetForegroundWindow() == owner) {
                    ::SetForegroundWindow(ToActivate(window));
                }
                return 0;
            case WM_SIZE:
                // Restored from the task bar: the window comes back with the
                // entry, and takes the focus.
                if (wParam == SIZE_RESTORED && window != nullptr && !::IsWindowVisible(window)) {
                    ::ShowWindow(window, SW_RESTORE);
                    ::PostMessageW(owner, kPassActivation, 0, 0);
                }
                break;
            case WM_CLOSE:
                // The close command of the entry's menu ends the program, once
                // the shell's call is over; during a run too, whose window
                // takes no close of its own.
                if (self != nullptr) {
                    ::PostMessageW(owner, kEndProgram, 0, 0);
                }
                return 0;
            case kEndProgram:
                if (self != nullptr && self->m_endProgram) {
                    self->m_endProgram();
                }
                return 0;
            default:
                break;
        }
        return ::DefWindowProcW(owner, message, wParam, lParam);
    }

    void TakeOwnership() {
        ::SetWindowLongPtrW(m_window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_owner));
    }

    HWND m_window;
    std::function<void()> m_endProgram;
    HWND m_owner = nullptr;
    bool m_deferred = false;
};

#else

// X11's task bars show the window's icon name, which TForm1 sets, and close
// the window itself.
class TaskbarEntry::Owner {
public:
    Owner(QWidget& window, const QString&, const std::function<void()>&) : m_window(window) {}

    WId EntryWindow() const { return m_window.winId(); }

private:
    QWidget& m_window;
};

#endif

TaskbarEntry::TaskbarEntry(QWidget& window, const QString& title, std::function<void()> endProgram)
    : m_owner(std::make_unique<Owner>(window, title, std::move(endProgram))) {}

WId TaskbarEntry::EntryWindow() const {
    return m_owner->EntryWindow();
}

TaskbarEntry::~TaskbarEntry() = default;

}  // namespace app
