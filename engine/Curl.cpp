/*
 * Loads libcurl on first use and binds its entry points into one TCurl kept for the life of the
 * process.
 */
#include "engine/Curl.h"

#include "base/SharedLibrary.h"

const TCurl& Curl() {
    // A function-local static is initialised once even under concurrent first calls; if a lookup
    // throws, initialisation is left incomplete and the next call tries again.
    static const TCurl curl = [] {
        static const TSharedLibrary library("libcurl.so.4");
        TCurl c{};
// The macro prefixes each member name with curl_ to form the symbol it looks up.
#define VELTRO_CURL_ENTRY(name) c.name = library.Get<decltype(c.name)>("curl_" #name)
        VELTRO_CURL_ENTRY(global_init);
        VELTRO_CURL_ENTRY(easy_init);
        VELTRO_CURL_ENTRY(easy_cleanup);
        VELTRO_CURL_ENTRY(easy_reset);
        VELTRO_CURL_ENTRY(easy_setopt);
        VELTRO_CURL_ENTRY(easy_getinfo);
        VELTRO_CURL_ENTRY(multi_init);
        VELTRO_CURL_ENTRY(multi_cleanup);
        VELTRO_CURL_ENTRY(multi_setopt);
        VELTRO_CURL_ENTRY(multi_add_handle);
        VELTRO_CURL_ENTRY(multi_remove_handle);
        VELTRO_CURL_ENTRY(multi_perform);
        VELTRO_CURL_ENTRY(multi_poll);
        VELTRO_CURL_ENTRY(multi_wakeup);
        VELTRO_CURL_ENTRY(multi_info_read);
        VELTRO_CURL_ENTRY(slist_append);
        VELTRO_CURL_ENTRY(slist_free_all);
#undef VELTRO_CURL_ENTRY
        return c;
    }();
    return curl;
}
