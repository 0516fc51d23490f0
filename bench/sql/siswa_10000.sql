-- The report-card database of the address pull's larger figure (a copy of
-- the large school made after setup.sql): students 2001..10000 in
-- tabel_siswa, in no class, so that every address read from
-- dapodik_10000.sql lands on a real row. The address snapshot is taken anew.
BEGIN;

INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin, alamat_siswa)
SELECT md5('siswa-' || i)::uuid, 'Murid Tambahan ' || i, '8' || lpad(i::text, 5, '0'),
       '02' || lpad(i::text, 8, '0'), CASE WHEN i % 2 = 0 THEN 'P' ELSE 'L' END, NULL
FROM generate_series(2001, 10000) AS i
ON CONFLICT (peserta_didik_id) DO NOTHING;

TRUNCATE bench_alamat;
INSERT INTO bench_alamat SELECT peserta_didik_id, alamat_siswa FROM tabel_siswa;

COMMIT;

VACUUM ANALYZE;
