#include "sites/SitesServer.h"

void AddAllServices(SitesServer& server) {
    AddTaobaoLoginPages(server);
    AddPublisherPages(server);
    AddSosoSearchPages(server);
}
