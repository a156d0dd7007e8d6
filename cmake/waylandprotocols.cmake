# SPDX-License-Identifier: MIT
# Client code of a Wayland protocol, generated at build time from its XML in
# protocols/ by wayland-scanner, as KWin and LayerShellQt do: interface
# tables and opcodes written by hand drift from the protocol silently.
#
#   corvale_add_wayland_protocol(<target> <name>)
#
# adds protocols/<name>.xml's client header (<name>-client-protocol.h, on
# the target's include path) and its interface code to <target>.
find_program(CORVALE_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(corvale_add_wayland_protocol target name)
  set(xml "${PROJECT_SOURCE_DIR}/protocols/${name}.xml")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/protocols")
  set(header "${out}/${name}-client-protocol.h")
  set(code "${out}/${name}-protocol.c")
  file(MAKE_DIRECTORY "${out}")
  add_custom_command(OUTPUT "${header}"
    COMMAND ${CORVALE_WAYLAND_SCANNER} client-header "${xml}" "${header}"
    DEPENDS "${xml}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND ${CORVALE_WAYLAND_SCANNER} private-code "${xml}" "${code}"
    DEPENDS "${xml}" VERBATIM)
  target_sources(${target} PRIVATE "${header}" "${code}")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()
