// tray_menu X Y: asks the program's notification-area icon for its menu at the point (X, Y) of the screen, with the
// message that the shell sends when the user right-clicks the icon. Wine's shell shows its icons in a small window of
// its own.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: tray_menu X Y\n", stderr);
        return 2;
    }
    // The hidden window to which the icon sends what happens to it; its callback message is WM_APP + 101.
    HWND window = FindWindowW(NULL, L"QTrayIconMessageWindow");
    if (!window) {
        fputs("No notification-area icon was found.\n", stderr);
        return 1;
    }
    const WPARAM point = MAKEWPARAM(atoi(argv[1]), atoi(argv[2]));
    if (!PostMessageW(window, WM_APP + 101, point, MAKELPARAM(WM_CONTEXTMENU, 0))) {
        fputs("The icon did not take the message.\n", stderr);
        return 1;
    }
    return 0;
}
