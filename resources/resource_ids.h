// Ids of the module's string table. Plain macros: the Windows resource
// compiler reads this file too.
#ifndef KX_RESOURCES_RESOURCE_IDS_H_
#define KX_RESOURCES_RESOURCE_IDS_H_

#define IDS_SERVICE_TITLE_CORVENNA 1000
#define IDS_SERVICE_TITLE_LUMISHEET 1001
#define IDS_ERROR_MISSING_KEY 1002
#define IDS_ERROR_MISSING_VALUE 1003
// Why a JVM start failed, told once (beyond the four texts above).
#define IDS_ERROR_MISSING_ITEM 1004
#define IDS_ERROR_NEGATIVE_COUNT 1005
#define IDS_ERROR_JVM_REFUSED 1006
#define IDS_ERROR_JVM_REFUSED_NO_LOG 1007
#define IDS_ERROR_JVM_THREW 1008
#define IDS_ERROR_JVM_REFUSED_LOG_FAILED 1009
#define IDS_ERROR_JVM_REFUSED_SILENT 1010

#endif  // KX_RESOURCES_RESOURCE_IDS_H_
