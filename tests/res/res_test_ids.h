/* res_test_ids.h - IDs shared by res_test.rc and runtime_test.cpp. */
#ifndef RES_TEST_IDS_H
#define RES_TEST_IDS_H

#define IDC_FIRST 108 /* a button */
#define IDC_SECOND (IDC_FIRST + 2)
#define IDD_NUMBERED 300
#define IDM_MAINMENU 7
#define TEST_TITLE "not a number" /* only integers are of use to scripts */
#define TEST_MACRO(x) ((x) + 1)

#endif
