#pragma once
// The route groups of the service; each adds its handlers to the router.
#include "http/router.h"
#include "http/server.h"

namespace loupewise::proofing::http {

struct RouteContext {
  Service& service;
  const ServerOptions& options;
};

// Desktop sign-in: session, refresh, sign-out.
void add_session_routes(Router& server, const RouteContext& context);
// Desktop projects: list, find by folder, create, update, photos, codes, selection.
void add_project_routes(Router& server, const RouteContext& context);
// The client page's API: unlock, photos, picks, submit.
void add_client_routes(Router& server, const RouteContext& context);
// Photo bytes by capability.
void add_media_routes(Router& server, const RouteContext& context);
// The client page at /<en|zh>/select/<slug> and its assets.
void add_page_routes(Router& server, const RouteContext& context);

}  // namespace loupewise::proofing::http
