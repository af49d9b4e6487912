// Resource ids of the rollout test's dialogs and strings.
#pragma once

#define IDD_ROLLOUT_MAIN 201
#define IDD_ROLLOUT_SECOND 202
#define IDS_ROLLOUT_TITLE 1
#define IDS_ITEM_SMALL 2
#define IDS_ITEM_MEDIUM 3
#define IDS_ITEM_LARGE 4
