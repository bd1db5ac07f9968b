/*
 * resource.h - the IDs shared by Vestrola's code and its resource script.
 *
 * Plain #define lines only: the resource compiler reads them too.
 */
#ifndef VESTROLA_RESOURCE_H
#define VESTROLA_RESOURCE_H

/* Main dialog "VESTROLA" */
#define IDC_BITMAPNAME 102
#define IDC_RES640 103
#define IDC_RES800 104
#define IDC_RES1024 105
#define IDC_RES1280 106
#define IDC_RESSCREEN 107
#define IDC_SELECTBITMAP 108
#define IDC_SHRINKEXPAND 109
#define IDC_PREVIEWFRAME 110
#define IDC_RESFRAME 111

/* System-menu command */
#define IDM_ABOUT 112

/* About box "ABOUTBOX" */
#define IDC_ABOUTFRAME 100
#define IDC_ABOUTTITLE 101
#define IDC_ABOUTVERSION 113

#endif /* VESTROLA_RESOURCE_H */
