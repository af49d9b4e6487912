// Included by linked_ids.h: found relative to the including header's folder.
#define IDS_NESTED 0x1F
