// The live page on cpp-httplib.
#include "tools/slipview/WebPage.h"

#include <httplib.h>

#include <chrono>

namespace slipview {

namespace {

// Every text a client printed reaches the page only as text (textContent), never as HTML.
constexpr const char* kPage = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>slipview: slips as they are printed</title>
<style>
body { font-family: sans-serif; margin: 1em; background: #eee; }
h1 { font-size: 1.2em; }
#state { color: #666; font-size: 0.9em; }
.slip { display: flex; gap: 1em; align-items: flex-start; background: #fff; margin: 0 0 1em 0; padding: 0.8em; border: 1px solid #ccc; }
.slip img { border: 1px solid #999; max-width: 45vw; }
.slip h2 { font-size: 1em; margin: 0 0 0.5em 0; }
.slip pre { font-size: 0.8em; max-height: 40em; overflow: auto; margin: 0; }
</style>
</head>
<body>
<h1>slipview: slips as they are printed, newest first</h1>
<p id="state">waiting for slips</p>
<div id="slips"></div>
<script>
"use strict";
let last = 0;
const list = document.getElementById("slips");
const state = document.getElementById("state");
function show(slip) {
  const box = document.createElement("section");
  box.className = "slip";
  box.id = "slip-" + slip.id;
  const words = document.createElement("div");
  const title = document.createElement("h2");
  title.textContent = "slip " + slip.id + ": " + slip.connection + ", slip " + slip.number + " of it, " + slip.time +
      (slip.file ? ", " + slip.file : "") + (slip.cut ? " (its beginning)" : "");
  const transcript = document.createElement("pre");
  transcript.textContent = slip.transcript;
  words.append(title, transcript);
  if (slip.picture) {
    const picture = document.createElement("img");
    picture.src = "/slip/" + slip.id + ".png";
    picture.alt = "slip " + slip.id;
    box.append(picture);
  }
  box.append(words);
  list.prepend(box);
}
async function poll() {
  try {
    const answer = await fetch("/slips?after=" + last, {cache: "no-store"});
    const slips = await answer.json();
    for (const slip of slips) {
      show(slip);
      last = Math.max(last, slip.id);
    }
    state.textContent = last === 0 ? "waiting for slips" : last + " slips so far";
  } catch (e) {
    state.textContent = "slipview does not answer: " + e;
  }
  setTimeout(poll, 500);
}
poll();
</script>
</body>
</html>
)HTML";

}  // namespace

// Gives the same text that "/" serves. It is a string constant, so the caller must not free it.
const char* LivePageHtml()
{
    return kPage;
}

// Keeps a reference to the gallery, which must outlive the page. Nothing is bound or served until
// Start.
WebPage::WebPage(SlipGallery& gallery) : gallery_(gallery), server_(std::make_unique<httplib::Server>()) {}

WebPage::~WebPage()
{
    // The thread exists just when Start succeeded. It has to be joined before the members go,
    // since the request handlers use this object and destroying a running std::thread ends the
    // program. The wait for the server to start is limited to 100 times 10 ms, about a second.
    if (thread_.joinable()) {
        // A stop before the server runs would be lost: it is given a moment to start.
        for (int i = 0; i < 100 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server_->stop();
        thread_.join();
    }
}

// The routes are set first, then the address is bound in the caller's thread, so a failure and the
// real port are known on return. Serving starts last.
bool WebPage::Start(const ListenAddress& address, std::string& error)
{
    server_->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kPage, "text/html; charset=utf-8");
    });
    // The script sends the highest slip number it has shown and gets the later ones. Without the
    // parameter the count starts from 0.
    server_->Get("/slips", [this](const httplib::Request& request, httplib::Response& response) {
        std::size_t after = 0;
        if (request.has_param("after")) {
            const std::string text = request.get_param_value("after");
            // Digits alone, at most 18 of them, keep std::stoull from throwing: the largest,
            // 999999999999999999, fits in 64 bits. An empty value, a sign or a space is answered
            // with 400.
            if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
                response.status = 400;
                response.set_content("after=N: N a slip number", "text/plain");
                return;
            }
            after = std::stoull(text);
        }
        // The script repeats the same address until a new slip appears, so a cached answer would
        // hide it.
        response.set_header("Cache-Control", "no-store");
        response.set_content(gallery_.JsonAfter(after), "application/json; charset=utf-8");
    });
    // The pattern sets the same limit of 18 digits, so the conversion below cannot overflow:
    // /slip/12.png asks for slip 12.
    server_->Get(R"(/slip/(\d{1,18})\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        std::string png;
        // A number the page has already listed can still fail here, once newer slips have pushed
        // its picture out of the gallery.
        if (!gallery_.Picture(std::stoull(request.matches[1].str()), png)) {
            response.status = 404;
            response.set_content("no such slip (only the newest are kept)", "text/plain");
            return;
        }
        response.set_content(png, "image/png");
    });
    // From here on port is the one really bound, or negative on failure. The error message uses
    // address.Port, the one asked for.
    int port = address.Port;
    if (port == 0)
        port = server_->bind_to_any_port(address.Host);
    else if (!server_->bind_to_port(address.Host, port))
        port = -1;
    // Returns before a thread exists, so the destructor has nothing to stop.
    if (port < 0) {
        error = "--web: cannot listen at " + address.Host + ":" + std::to_string(address.Port);
        return false;
    }
    const bool v6 = address.Host.find(':') != std::string::npos;
    where_ = "http://" + (v6 ? "[" + address.Host + "]" : address.Host) + ":" + std::to_string(port) + "/";
    // listen_after_bind blocks until the server is stopped, hence the separate thread. where_ is
    // complete before it starts.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return true;
}

}  // namespace slipview
