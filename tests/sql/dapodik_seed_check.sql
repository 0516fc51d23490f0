-- Guards the facts of dapodik_seed.sql that the test suites rely on, among
-- them the address line the pull composes for the awkward rows. Raises an
-- error at the first fact that no longer holds; changes nothing.
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/dapodik_seed_check.sql

\o /dev/null
BEGIN;

-- RT/RW text as a number: an optionally signed decimal integer, else 0.
CREATE FUNCTION pg_temp.nomor(t text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n < 0 THEN '-' || lpad((-n)::text, greatest(2, length((-n)::text)), '0')
                ELSE lpad(n::text, greatest(3, length(n::text)), '0') END
    FROM (SELECT CASE WHEN btrim(t) ~ '^[+-]?[0-9]{1,18}$' THEN btrim(t)::bigint ELSE 0 END AS n) x
$$;

CREATE FUNCTION pg_temp.expect(what text, actual anyelement, expected text) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    IF actual::text IS DISTINCT FROM expected THEN
        RAISE EXCEPTION 'fixture fact broken: % is %, expected %', what, actual, expected;
    END IF;
END $$;

SELECT pg_temp.expect('students with a street', (SELECT count(*) FROM "peserta_didik" WHERE "alamat_jalan" IS NOT NULL), '28');

-- The address query of the pull, and the line composed from each row.
CREATE TEMP VIEW alamat AS
SELECT x.peserta_didik_id,
       btrim(x.alamat_jalan, E' \t\r\n') || ', RT/RW ' || pg_temp.nomor(x.rt) || '/' || pg_temp.nomor(x.rw) || ', ' || x.wilayah_lengkap AS baris
FROM (
    SELECT pd."peserta_didik_id", pd."alamat_jalan", COALESCE(pd."rt", '0') AS rt, COALESCE(pd."rw", '0') AS rw,
           COALESCE( CONCAT( 'Desa/Kel. ', REPLACE(d."nama", 'Desa/Kel. ', ''), ', ', k."nama", ', ', kb."nama" ), '-' ) AS wilayah_lengkap
    FROM "peserta_didik" pd
    LEFT JOIN "ref"."mst_wilayah" d ON TRIM(pd."kode_wilayah") = TRIM(d."kode_wilayah")
    LEFT JOIN "ref"."mst_wilayah" k ON TRIM(d."mst_kode_wilayah") = TRIM(k."kode_wilayah")
    LEFT JOIN "ref"."mst_wilayah" kb ON TRIM(k."mst_kode_wilayah") = TRIM(kb."kode_wilayah")
    WHERE pd."alamat_jalan" IS NOT NULL
) x;

SELECT pg_temp.expect('address of student ' || nn,
    (SELECT baris FROM alamat WHERE peserta_didik_id = ('a1000000-0000-4000-8000-0000000000' || nn)::uuid), baris)
FROM (VALUES
    ('01', 'Jl. Melati No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'),
    ('02', 'Kp. Cikadu, RT/RW 012/004, Desa/Kel. Cibening, Kec. Karangsari, Kab. Karangsari'),
    ('03', 'Jl. Kenanga No. 7, RT/RW 000/000, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'),
    ('04', 'Jl. Mawar No. 9, RT/RW 000/002, Desa/Kel. Sukamulya, Kec. Sukamulya, Kab. Karangsari'),
    ('05', 'Kp. Babakan, RT/RW -03/001, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari'),
    ('06', 'Jl. Anggrek No. 12, RT/RW 000/000, Desa/Kel. Mekarjaya, Kec. Sukamulya, Kab. Karangsari'),
    ('07', 'Jl. Sawo No. 1, RT/RW 000/005, Desa/Kel. , , '),
    ('08', 'Perum Griya Asri Blok C-3, RT/RW 1234/010, Desa/Kel. , , '),
    ('25', NULL),
    ('99', 'Jl. Pinus No. 2, RT/RW 001/002, Desa/Kel. Sukamulya, Kec. Sukamulya, Kab. Karangsari')
) AS t (nn, baris);

ROLLBACK;
