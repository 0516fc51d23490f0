-- Names and addresses as a school on Windows writes them: é, ü, ’ and –,
-- all of which Windows-1252 holds. Loaded into the report-card fixture's
-- WIN1252 and SQL_ASCII copies only (scripts/test-db); ids as in
-- rapor_seed.sql.
UPDATE tabel_siswa SET nm_siswa = 'José Müller’s', alamat_siswa = 'Jl. Cikini – Blok É'
 WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000001';
UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Jl. Cikini – Blok É', sekolah_asal = 'SD Santa Ursula’s'
 WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000001';
UPDATE tabel_ptk SET nama = 'Renée Süßmann' WHERE ptk_id = 'b1000000-0000-4000-8000-000000000001';
