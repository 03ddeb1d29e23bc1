// The one list of resource numbers: dialog, controls, menu commands, icons.
#ifndef QUORVEL_RES_RESOURCE_H
#define QUORVEL_RES_RESOURCE_H

#define IDD_MAIN 9000

#define IDC_FAN_STATE 8100
#define IDC_TEMPERATURES 8101
#define IDC_FAN_SPEED 8102
#define IDC_MAX_TEMP 8103
#define IDC_STATUS 8112
#define IDC_LAST_COMMAND 8113
#define IDC_MODE_BIOS 8300
#define IDC_MODE_SMART 8301
#define IDC_MODE_MANUAL 8302
#define IDC_MANUAL_LEVEL 8310
#define IDC_STATUS_GROUP 9199
#define IDC_LOG 9200
#define IDC_LOG_GROUP 9201

#define IDR_TRAY_MENU 5000
#define IDM_MODE_BIOS 5001
#define IDM_MODE_SMART 5002
// The manual levels 0 to 7, in a row.
#define IDM_MANUAL_LEVEL0 5030
#define IDM_MANUAL_LEVEL7 5037
#define IDM_SHOW_WINDOW 5010
#define IDM_AUTOSTART 5040
#define IDM_EXIT 5020

#define IDI_APP 1
// The tray's pictures, drawn at run time rather than stored (ui/traypicture.h).
#define IDI_TRAY_BIOS 10
#define IDI_TRAY_LEVEL0 11
#define IDI_TRAY_LEVEL1 12
#define IDI_TRAY_LEVEL2 13
#define IDI_TRAY_LEVEL3 14

#define TRAY_ICON_ID 10

#endif
