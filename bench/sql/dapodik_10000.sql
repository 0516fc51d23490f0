-- A Dapodik database with about 10,000 students with a street address, for
-- the address pull's larger figure: the large school's 2,000
-- (generate_large_dapodik.sql, loaded first) and students 2001..10000 of
-- siswa_10000.sql, spread over the same villages.
BEGIN;

INSERT INTO peserta_didik (peserta_didik_id, nama, nisn, jenis_kelamin, tanggal_lahir, alamat_jalan, rt, rw, kode_wilayah)
SELECT md5('siswa-' || i)::uuid, 'MURID TAMBAHAN ' || i, '02' || lpad(i::text, 8, '0'),
       CASE WHEN i % 2 = 0 THEN 'P' ELSE 'L' END, date '2010-01-01' + i % 1000,
       'Jl. Tambahan No. ' || (1 + i % 99), (1 + i % 15)::text, (1 + i % 8)::text,
       (ARRAY['28100101','28100102','28050101','28050102','28050201','28050202'])[1 + i % 6]
FROM generate_series(2001, 10000) AS i
ON CONFLICT (peserta_didik_id) DO NOTHING;

COMMIT;

ANALYZE;
