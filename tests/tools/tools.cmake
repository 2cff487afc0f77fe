# Measuring tools the scripts drive; not tests themselves.
# kestrelon-send-chord: the engine's own key synthesis (KeyboardHolder over
# the XTest sink), for scripts/measure-terminal-keys.
add_executable(kestrelon-send-chord ${CMAKE_CURRENT_LIST_DIR}/send_chord.cpp)
target_link_libraries(kestrelon-send-chord PRIVATE kestrelon_platform_x11 kestrelon_warnings)
target_include_directories(kestrelon-send-chord PRIVATE ${PROJECT_SOURCE_DIR})
# kestrelon-focused-tool: the focused-tool walk over the real /proc, for the
# real-tools check's record of each tool's signature.
add_executable(kestrelon-focused-tool ${CMAKE_CURRENT_LIST_DIR}/focused_tool.cpp)
target_link_libraries(kestrelon-focused-tool PRIVATE kestrelon_platform_posix kestrelon_warnings)
target_include_directories(kestrelon-focused-tool PRIVATE ${PROJECT_SOURCE_DIR})
# kestrelon-follow-without-events: the focused-tool follower over a source
# without focus events, for scripts/measure-follow.
add_executable(kestrelon-follow-without-events ${CMAKE_CURRENT_LIST_DIR}/follow_without_events.cpp)
target_link_libraries(kestrelon-follow-without-events PRIVATE kestrelon_backend kestrelon_warnings)
target_include_directories(kestrelon-follow-without-events PRIVATE ${PROJECT_SOURCE_DIR})
