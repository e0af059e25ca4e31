# Byte text.
jichuan_benchmark(byte_text_benchmark SOURCES byte_text_benchmark.cpp LIBS jichuan_search)
