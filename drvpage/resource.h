// Resource and control identifiers of the plug-in.
#pragma once

#define IDD_OFFSET_PAGE 255

#define IDC_EDIT_MOVE_X 1081
#define IDC_EDIT_MOVE_Y 1082
#define IDC_SPIN_MOVE_X 1083
#define IDC_RADIO_CM 1084
#define IDC_RADIO_INCH 1085
#define IDC_SPIN_MOVE_Y 1086
#define IDC_RANGE_X 1087
#define IDC_RANGE_Y 1088
