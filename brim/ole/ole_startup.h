// The embedding runtime started and stopped with the program, the system's classes in
// the registry, and the start as an embedding server.
#pragma once
#include <cstdint>

#include "ole/ole_container_makers.h"
#include "win/ole.h"
#include "win/oledlg.h"

// The class of a Korvelin drawing served to a container, and the identifier only the
// server's objects answer (the container's is in ole_container_makers.h).
extern const CLSID CLSID_KorvelinDrawing;
extern const IID IID_KrServerObject;

// The process-wide container objects, made at start-up and never freed before the end.
extern IOleClientSite* ole_client_site;
extern IAdviseSink* ole_advise_sink;
extern IOleUILinkContainer* ole_link_container;
extern IDropTarget* ole_drop_target;

int ole_startup();  // 1 when the server's class factory is registered
void ole_shutdown();
void ole_register_server();
int ole_container_objects_create();  // 1 when all four objects exist
int olesrv_factory_register();      // 1 when registered
void olesrv_factory_revoke();

// Looks for the word "-Embedding" or "/Embedding" (exact case) on the command line. With
// it, the program is an embedding server: `embedded` is set, and a drawing named after
// the switch goes to `path` (260 bytes) and becomes the drawing opened at the start.
// 0 when that drawing does not exist, else 1.
int16_t olesrv_check_embedding(const char* command_line, char* path);
int16_t str_contains(const char* text, const char* part);  // 1 when part occurs (exact case)
