// Ids of the test scripts' strings, written the way a resource editor writes its header.
#pragma once
#ifndef LINKED_IDS_H
#define LINKED_IDS_H

#include "nested/more_ids.h"

#define IDS_PLAIN    1
#define IDS_HEX      0x10
#define IDS_DERIVED  (IDS_HEX + 1)  // 17
#define IDS_ESCAPES  20
#define IDS_QUOTES   21
#define IDS_JOINED   22
#define IDS_UNICODE  23
#define IDS_CONTROL  24
#define IDS_EMPTY    25
#define APSTUDIO_HIDDEN_SYMBOLS
#define IDC_STATIC   (-1)
#define IDD_PANEL    101
#define MAKE_ID(x)   ((x) + 1000)

/* A commented-out definition must not count:
#define IDS_PLAIN 99
*/
enum { kNotAResourceId = 3 };
static const char* const kText = "#define IDS_PLAIN 77";

#endif
