/*
 * Registers the pages of six sites on one shared server, one adder per site.
 */
#include "sites/SitesServer.h"

void AddAllServices(SitesServer& server) {
    AddTaobaoLoginPages(server);
    AddAlimamaPages(server);
    AddPublisherPages(server);
    AddSosoSearchPages(server);
    AddNetEasePages(server);
    AddSinaPages(server);
}
