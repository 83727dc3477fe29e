# Puts the names of Ruffle's parts into the player page of the built data
# folder (cmake -D PAGE=… -D CORE=… -D WASM=… -P fill_ruffle_names.cmake): the
# page fetches them with itself instead of after ruffle.js asks for them.
file(READ "${PAGE}" text)
string(REPLACE "@RUFFLE_CORE@" "${CORE}" text "${text}")
string(REPLACE "@RUFFLE_WASM@" "${WASM}" text "${text}")
file(WRITE "${PAGE}" "${text}")
