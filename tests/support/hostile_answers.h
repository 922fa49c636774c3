#pragma once
// Answers that would hold a link check up, for the time limits of a check:
// "/stream" refuses HEAD and answers GET with an endless body, "/slow-head"
// refuses HEAD after 600 ms and answers GET only once never opens; any other
// path gets a dated 200.
#include "support/http_test_server.h"

#include <memory>

inline HttpTestServer::Handler hostileAnswers(std::shared_ptr<Gate> never)
{
    return [never](const HttpRequest& request) {
        if (request.target == "/stream" && request.method == "GET") {
            HttpReply endless{"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"};
            endless.endlessBody = true;
            return endless;
        }
        if (request.target == "/stream")
            return HttpReply{httpAnswer("HTTP/1.1 501 Not Implemented")};
        if (request.target == "/slow-head")
            return request.method == "HEAD" ? HttpReply{httpAnswer("HTTP/1.1 405 Method Not Allowed"), 600}
                                            : HttpReply{httpAnswer("HTTP/1.1 200 OK"), 0, never};
        return HttpReply{httpAnswer("HTTP/1.1 200 OK", {"Last-Modified: Fri, 05 Apr 2013 00:07:00 GMT"})};
    };
}
