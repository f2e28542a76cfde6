/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Puts wine's task bar above the other windows, where Windows keeps its own,
   for the checks of the Windows build:

     task_bar_on_top REPORT

   Run in wine's desktop "shell" once the windows are up; waits up to 30 s for the task bar of
   wine's shell ("Shell_TrayWnd") to be shown. Wine 8's shell leaves the bar's strip out of the
   desktop's work area, so a maximised window stops above it; wine 10's keeps the whole desktop as
   the work area and the bar among the ordinary windows, so a maximised window hides it. There the
   bar is made topmost: a maximised window then lies under it, as under a Windows task bar that is
   always on top. Writes the bar's and the work area's rectangles and what was done into the file
   REPORT (a program that explorer starts has no standard output to speak to); exits 0, or 1 when no
   task bar was shown or it could not be raised. */
#include <stdio.h>
#include <windows.h>

static FILE* report;

static void PrintRectangle(const char* name, const RECT* rectangle) {
    fprintf(report, "%s %ld,%ld-%ld,%ld\n", name, rectangle->left, rectangle->top, rectangle->right,
            rectangle->bottom);
}

static int Finish(int status, const char* what) {
    fprintf(report, "%s\n", what);
    fclose(report);
    return status;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: task_bar_on_top REPORT\n");
        return 2;
    }
    report = fopen(argv[1], "w");
    if (report == NULL)
        return 2;
    HWND bar = NULL;
    for (int tries = 0; tries < 300; ++tries) {
        bar = FindWindowW(L"Shell_TrayWnd", NULL);
        if (bar != NULL && IsWindowVisible(bar))
            break;
        bar = NULL;
        Sleep(100);
    }
    if (bar == NULL)
        return Finish(1, "no task bar shown");
    RECT barArea;
    RECT workArea;
    GetWindowRect(bar, &barArea);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    PrintRectangle("task bar", &barArea);
    PrintRectangle("work area", &workArea);
    if (workArea.bottom <= barArea.top)
        return Finish(0, "the work area leaves the task bar out");
    if (!SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
        return Finish(1, "SetWindowPos failed");
    return Finish(0, "the work area covers the task bar: the bar is made topmost");
}
