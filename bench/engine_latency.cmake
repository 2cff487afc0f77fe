# engine_latency: controller press -> X window KeyPress latency of the real
# engine thread, and its idle CPU beside a bare 8 ms sleep loop. Run under
# Xvfb: xvfb-run -a -s "-screen 0 1280x800x24" build/bench/engine_latency
find_package(X11 REQUIRED)
add_executable(engine_latency ${CMAKE_CURRENT_LIST_DIR}/engine_latency.cpp)
target_link_libraries(engine_latency PRIVATE kestrelon_backend X11::X11 kestrelon_warnings)
target_include_directories(engine_latency PRIVATE ${PROJECT_SOURCE_DIR})
