// The live page of the virtual printer (--web): each slip's picture as it is drawn, newest
// first, with its connection, time and transcript; the page asks for new slips twice a second,
// so it updates by itself.  Served with cpp-httplib.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/SlipGallery.h"

namespace httplib {
class Server;
}

namespace slipview {

class WebPage {
public:
    explicit WebPage(SlipGallery& gallery);
    // Stops serving and waits for the server's thread.
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Binds at address (port 0: any free port) and serves in a thread of its own.  False with
    // error set when the address cannot be had.
    bool Start(const ListenAddress& address, std::string& error);
    // "http://127.0.0.1:8080/", the port as the system gave it.
    const std::string& Where() const { return where_; }

private:
    SlipGallery& gallery_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string where_;
};

// The page itself: HTML with the script that fetches the slips.
const char* LivePageHtml();

}  // namespace slipview
