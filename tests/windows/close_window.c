/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Gives a top-level window of the session the close command of its menu
   (WM_SYSCOMMAND with SC_CLOSE), as the window menu's "Close" and the task
   bar's "Close window" do, for the checks of the Windows build:

     close_window class NAME     the window of the window class NAME
     close_window title PREFIX   the window whose title (UTF-8) begins so

   Prints the window's handle and exits 0; 1 when there is no such window. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char* wantedPrefix;
static HWND found;

static BOOL CALLBACK LookAtOneWindow(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t title[512];
    char utf8[2048];
    GetWindowTextW(window, title, 512);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, (int)sizeof utf8, NULL, NULL);
    if (IsWindowVisible(window) && strncmp(utf8, wantedPrefix, strlen(wantedPrefix)) == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "class") != 0 && strcmp(argv[1], "title") != 0)) {
        fprintf(stderr, "usage: close_window class NAME | title PREFIX\n");
        return 2;
    }
    if (strcmp(argv[1], "class") == 0) {
        found = FindWindowA(argv[2], NULL);
    } else {
        wantedPrefix = argv[2];
        EnumWindows(LookAtOneWindow, 0);
    }
    if (found == NULL) {
        printf("no window\n");
        return 1;
    }
    PostMessageW(found, WM_SYSCOMMAND, SC_CLOSE, 0);
    printf("closed %p\n", (void*)found);
    return 0;
}
