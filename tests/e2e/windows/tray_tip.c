// tray_tip: prints the tooltip of every notification-area icon, one a line, in UTF-8, as the shell shows it when the
// pointer rests on the icon. The shell keeps each tooltip in its own process, so it is read through memory lent
// there.
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>

enum { kLength = 256 };

typedef struct {
    DWORD shell;
    HWND tips[16];
    int count;
} Search;

static BOOL CALLBACK collect(HWND window, LPARAM parameter) {
    Search* search = (Search*)parameter;
    wchar_t name[64];
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->shell && GetClassNameW(window, name, 64) && lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 &&
        search->count < 16) {
        search->tips[search->count++] = window;
    }
    return TRUE;
}

int main(void) {
    HWND tray = FindWindowW(L"Shell_TrayWnd", NULL);
    Search search = {0};
    if (!tray || !GetWindowThreadProcessId(tray, &search.shell)) {
        fputs("The shell's notification area was not found.\n", stderr);
        return 1;
    }
    EnumWindows(collect, (LPARAM)&search);
    HANDLE shell = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, search.shell);
    if (!shell) {
        fputs("The shell's process cannot be read.\n", stderr);
        return 1;
    }
    // One block in the shell: the tool's description, followed by room for its text.
    char* lent = VirtualAllocEx(shell, NULL, sizeof(TTTOOLINFOW) + kLength * sizeof(wchar_t), MEM_COMMIT,
                                PAGE_READWRITE);
    if (!lent) {
        fputs("No memory could be lent in the shell's process.\n", stderr);
        return 1;
    }
    for (int i = 0; i < search.count; ++i) {
        const LRESULT tools = SendMessageW(search.tips[i], TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT tool = 0; tool < tools; ++tool) {
            TTTOOLINFOW info = {0};
            info.cbSize = sizeof info;
            info.lpszText = (wchar_t*)(lent + sizeof info);
            const wchar_t empty = 0;
            wchar_t text[kLength] = {0};
            char line[kLength * 3];
            if (!WriteProcessMemory(shell, lent, &info, sizeof info, NULL) ||
                !WriteProcessMemory(shell, info.lpszText, &empty, sizeof empty, NULL) ||
                !SendMessageW(search.tips[i], TTM_ENUMTOOLSW, (WPARAM)tool, (LPARAM)lent) ||
                !ReadProcessMemory(shell, info.lpszText, text, sizeof text - sizeof(wchar_t), NULL)) {
                continue;
            }
            const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof line, NULL, NULL);
            if (length > 1) {
                fwrite(line, 1, length - 1, stdout);
                fputc('\n', stdout);
            }
        }
    }
    VirtualFreeEx(shell, lent, 0, MEM_RELEASE);
    CloseHandle(shell);
    return 0;
}
