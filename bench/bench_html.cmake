# bench_html: the HTML label's markup engine measuring, drawing and hit-testing.
target_link_libraries(${n} PRIVATE kx_rich)
