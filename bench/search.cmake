# Byte text.
jichuan_benchmark(byte_text_benchmark SOURCES byte_text_benchmark.cpp LIBS jichuan_search)

# ---- Result page scan ----
jichuan_benchmark(page_scan_benchmark SOURCES page_scan_benchmark.cpp LIBS jichuan_search)
# ---- end of result page scan ----
