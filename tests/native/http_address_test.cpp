// The addresses of HTTP requests: what is taken apart and what is refused.
#include "launch/http_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zentrim {
namespace {

TEST(HttpAddressParse, TakesHttpAndHttpsAddressesApart) {
    struct Case {
        std::u16string url;
        HttpAddress expected;
    };
    const Case cases[] = {
        {u"http://update.orvane.com/downloads/Zentrim-2.10.22.2025-x64.msi",
         {HttpAddress::Scheme::Http, u"update.orvane.com", 80, u"/downloads/Zentrim-2.10.22.2025-x64.msi"}},
        {u"https://update.orvane.com/downloads/update.txt",
         {HttpAddress::Scheme::Https, u"update.orvane.com", 443, u"/downloads/update.txt"}},
        {u"http://127.0.0.1:8080/a/b?product=zentrim&version=2.10.21.2024",
         {HttpAddress::Scheme::Http, u"127.0.0.1", 8080, u"/a/b?product=zentrim&version=2.10.21.2024"}},
        {u"HTTPS://Update.Orvane.COM:65535/X",
         {HttpAddress::Scheme::Https, u"Update.Orvane.COM", 65535, u"/X"}},
        {u"http://localhost", {HttpAddress::Scheme::Http, u"localhost", 80, u"/"}},
        {u"http://localhost:1", {HttpAddress::Scheme::Http, u"localhost", 1, u"/"}},
        {u"http://host?query", {HttpAddress::Scheme::Http, u"host", 80, u"/?query"}},
        {u"http://host/page#part", {HttpAddress::Scheme::Http, u"host", 80, u"/page"}},
        {u"http://host#part", {HttpAddress::Scheme::Http, u"host", 80, u"/"}},
        {u"https://[::1]:8443/p", {HttpAddress::Scheme::Https, u"::1", 8443, u"/p"}},
        {u"http://[2001:db8::7]/", {HttpAddress::Scheme::Http, u"2001:db8::7", 80, u"/"}},
        {u"http://host/%20encoded%2Fpath", {HttpAddress::Scheme::Http, u"host", 80, u"/%20encoded%2Fpath"}},
    };
    for (const Case& c : cases) {
        const auto parsed = HttpAddress::Parse(c.url);
        ASSERT_TRUE(parsed) << std::string(c.url.begin(), c.url.end());
        EXPECT_EQ(*parsed, c.expected) << std::string(c.url.begin(), c.url.end());
    }
}

TEST(HttpAddressParse, RefusesWhatCannotBeSentAsItStands) {
    const std::u16string refused[] = {
        u"",
        u"update.orvane.com/downloads/x.msi", // no scheme
        u"ftp://update.orvane.com/x.msi",
        u"file:///C:/x.msi",
        u"http:/host/x",
        u"http://",
        u"http:///path",
        u"http://:80/path",
        u"http://user@host/x", // user names are not taken
        u"http://user:secret@host/x",
        u"http://host:/x", // empty port
        u"http://host:0/x",
        u"http://host:65536/x",
        u"http://host:99999999999999999999/x",
        u"http://host:8o/x",
        u"http://host:-1/x",
        u"http://ho st/x",
        u"http://host\\evil/x",
        u"http://h\u00f6st/x",           // not an ASCII name
        u"http://host/a b",              // space in the path
        u"http://host/a\r\nHost: other", // a header smuggled into the request
        u"http://host/\u00e4",
        u"http://[::1/x", // bracket not closed
        u"http://[]/x",
        u"http://[host]/x",
        u"http://[::1]x/",
        std::u16string(u"http://host/a\0b", 15),
    };
    for (const std::u16string& url : refused) {
        EXPECT_EQ(HttpAddress::Parse(url), std::nullopt) << std::string(url.begin(), url.end());
    }
}

} // namespace
} // namespace zentrim
