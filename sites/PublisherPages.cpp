// The publisher's home page and its update service. The service names the version set in the
// server's "update.version" setting (default "1.0", the current one) and a download address.
#include <httplib.h>

#include "sites/SitesServer.h"

void AddPublisherPages(SitesServer& server) {
    server.Handle("veltro.example.com", "/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Veltro</title></head>"
            "<body><h1>Veltro</h1><p>淘客推广助手</p></body></html>",
            "text/html; charset=utf-8");
    });
    server.Handle("veltro.example.com", "/update/version.txt",
                  [&server](const httplib::Request&, httplib::Response& r) {
                      const std::string version = server.Setting("update.version", "1.0");
                      r.set_content("version=" + version +
                                        "\r\nurl=http://veltro.example.com/download/veltro-" +
                                        version + ".tar.gz\r\n",
                                    "text/plain");
                  });
}
