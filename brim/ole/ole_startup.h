// The embedding runtime started and stopped with the program, the system's classes in
// the registry, and the start as an embedding server.
#pragma once
#include <cstdint>

#include "win/ole.h"
#include "win/oledlg.h"

// The class of a Korvelin drawing served to a container, and the two identifiers that
// only this system's own objects answer (the container's four, and the server's).
extern const CLSID CLSID_KorvelinDrawing;
extern const IID IID_KrContainerObject;
extern const IID IID_KrServerObject;

// The process-wide container objects, made at start-up and never freed before the end.
extern IOleClientSite* ole_client_site;
extern IAdviseSink* ole_advise_sink;
extern IOleUILinkContainer* ole_link_container;
extern IDropTarget* ole_drop_target;

// Makers of the container objects, each a new object with a count of 0 (the container
// side defines them); null when one cannot be made.
IOleClientSite* ole_client_site_new();
IAdviseSink* ole_advise_sink_new();
IOleUILinkContainer* ole_link_container_new();
IDropTarget* ole_drop_target_new();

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
