# Turns one page of the user guide from Markdown into HTML with the Debian tool markdown_py
# and writes it, read-only, into the guide folder beside the program.
#   cmake -DMARKDOWN=markdown_py -DIN=page.md -DOUT=page.html -P guide_html.cmake
# Headings get ids (toc), so that context help can open a page at the part it names.
execute_process(COMMAND ${MARKDOWN} -x tables -x toc -o html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "markdown_py failed on ${IN}")
endif()
file(STRINGS ${IN} first LIMIT_COUNT 1)
string(REGEX REPLACE "^# *" "" title "${first}")
get_filename_component(name ${OUT} NAME)
set(nav "")
if(NOT name STREQUAL "index.html")
  set(nav "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n")
endif()
set(style "body{font-family:sans-serif;max-width:46em;margin:2em auto;padding:0 1em;line-height:1.45}
table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}
code{background:#eee;padding:0 .2em}pre{background:#eee;padding:.5em;overflow:auto}.nav{font-size:90%}")
file(REMOVE ${OUT})
file(WRITE ${OUT} "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>${title}</title>\n<style>${style}</style>\n</head>\n<body>\n${nav}${body}\n</body>\n</html>\n")
file(CHMOD ${OUT} PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
