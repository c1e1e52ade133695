#include "app/ModeFlags.h"

int g_bTestBench = 0;
int g_bTestBenchLabview = 0;
// g_bServiceMode is defined with the page host (pages/PageHost.cpp), which the pages read.
int g_bUpdateBoot = 0;

QString g_strTestBenchFolder;
QString g_strTestBenchFolder2;

uint16_t g_nPortSettingStatus = 0;

QString g_strCurveTempFile;
