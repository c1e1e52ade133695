/*
 * Keeps the one host pointer that the pages use. Each free function forwards to that host and,
 * without one, returns a fixed fallback: false, 0, 1 or nothing.
 */
#include "pages/PageHost.h"

#include "model/Globals.h"

int g_bServiceMode = 0;

namespace {
PageHost* g_pPageHost = nullptr;
}

PageHost* GetPageHost() {
    return g_pPageHost;
}
void SetPageHost(PageHost* host) {
    g_pPageHost = host;
}

bool PageStartJob(unsigned job, int value) {
    return g_pPageHost && g_pPageHost->StartJob(job, value);
}

uint8_t HostFontCharset() {
    return g_pPageHost ? g_pPageHost->FontCharset() : 0;
}

bool PageOpenTimeControlDialog() {
    return g_pPageHost && g_pPageHost->OpenTimeControlDialog();
}

int PageLastJobResult() {
    PageHost* host = GetPageHost();
    return host ? host->LastJobResult() : 1;
}

void PageStorePagesBeforeSending() {
    if (PageHost* host = GetPageHost()) host->StorePagesBeforeSending();
}

// The cyclic update allows a store even while its job steps are running.
bool MayStorePages() {
    return (!g_bComBusy && !g_bJobActive) || g_bCyclicUpdate;
}
