// Prints what mdb-reader reads in a database file, for the differential tests: one JSON object
// with every user table's columns (name, type) and rows (values as text, null as null).
//   node dump.mjs FILE [PASSWORD]
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

function text(value) {
    if (value === null || value === undefined) return null;
    if (value instanceof Date) return value.toISOString();
    if (Buffer.isBuffer(value)) return value.toString("hex");
    if (typeof value === "object") return JSON.stringify(value);
    return String(value);
}

const [file, password] = process.argv.slice(2);
try {
    const reader = new MDBReader(readFileSync(file), password === undefined ? {} : { password });
    const tables = {};
    for (const name of reader.getTableNames()) {
        const table = reader.getTable(name);
        const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type }));
        let rows = null;
        let error = null;
        try {
            rows = table.getData().map((row) => columns.map((c) => text(row[c.name])));
        } catch (e) {
            error = String(e.message ?? e);
        }
        tables[name] = { columns, rows, error };
    }
    process.stdout.write(JSON.stringify({ tables }));
} catch (e) {
    process.stdout.write(JSON.stringify({ error: String(e.message ?? e) }));
}
