-- Dapodik rows for the large school of generate_large.sql: one peserta_didik
-- row for each of its 2,000 students (same ids), spread over six villages.
--
-- Run against a database loaded with dapodik_schema.sql, with or without the
-- small seed (the region rows are added only when missing):
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/generate_large_dapodik.sql
--
-- Student i: street NULL when i is divisible by 40 (not pulled); RT 1..15
-- and RW 1..8 as plain digits, with a blank or a letter now and then.

BEGIN;

INSERT INTO ref.mst_wilayah (kode_wilayah, nama, id_level_wilayah, mst_kode_wilayah) VALUES
('280000  ', 'Prov. Priangan Timur',  1, NULL),
('280500  ', 'Kab. Karangsari',       2, '280000  '),
('280501  ', 'Kec. Karangsari',       3, '280500  '),
('280502  ', 'Kec. Sukamulya',        3, '280500  '),
('28050101', 'Karangsari',            4, '280501  '),
('28050102', 'Desa/Kel. Cibening',    4, '280501  '),
('28050201', 'Sukamulya',             4, '280502  '),
('28050202', 'Mekarjaya',             4, '280502  '),
('281000  ', 'Kota Banjarwangi',      2, '280000  '),
('281001  ', 'Kec. Banjarwangi Utara',3, '281000  '),
('28100101', 'Sukajadi',              4, '281001  '),
('28100102', 'Desa/Kel. Margaluyu',   4, '281001  ')
ON CONFLICT (kode_wilayah) DO NOTHING;

INSERT INTO peserta_didik (peserta_didik_id, nama, nisn, jenis_kelamin, tanggal_lahir, alamat_jalan, rt, rw, kode_wilayah)
SELECT md5('siswa-' || i)::uuid,
       upper(n.nama),
       '01' || lpad((i * 7919 % 100000000)::text, 8, '0'),
       CASE WHEN i % 2 = 0 THEN 'P' ELSE 'L' END,
       date '2010-01-01' + (i * 37) % 1000,
       CASE WHEN i % 40 = 0 THEN NULL
            ELSE (ARRAY['Jl. Siliwangi','Jl. Pajajaran','Jl. Ciptomangunkusumo','Kp. Sukajadi','Kp. Margaluyu',
                        'Jl. Merdeka','Jl. Veteran','Perum Banjar Indah'])[1 + i % 8] || ' No. ' || (1 + i % 99) END,
       CASE WHEN i % 97 = 0 THEN NULL WHEN i % 89 = 0 THEN (1 + i % 15) || 'A' WHEN i % 11 = 0 THEN ' ' || (1 + i % 15) ELSE (1 + i % 15)::text END,
       CASE WHEN i % 83 = 0 THEN NULL ELSE (1 + i % 8)::text END,
       (ARRAY['28100101','28100102','28050101','28050102','28050201','28050202'])[1 + i % 6]
FROM generate_series(1, 2000) AS i
-- The same names as generate_large.sql, in capitals as Dapodik keeps them.
CROSS JOIN LATERAL (
    SELECT (ARRAY['Aditya','Bayu','Cahya','Dinda','Elsa','Farhan','Galih','Hana','Ilham','Jihan',
                  'Kevin','Laila','Mila','Nabil','Octa','Pandu','Qori','Rizal','Sinta','Tegar',
                  'Ulfa','Vino','Wulan','Yudha','Zaki','Anisa','Bima','Citra','Dewa','Fikri',
                  'Gina','Hilmi','Intan','Jaka','Kirana','Lutfi','Mega','Nadia','Putra','Rara'])[1 + (i * 7) % 40]
           || ' ' ||
           (ARRAY['Pratama','Saputra','Lestari','Wibowo','Nugraha','Permana','Maulana','Anggraini',
                  'Kusuma','Ramadhan','Fauzi','Hidayat','Rahmawati','Setiawan','Purnama','Firmansyah',
                  'Agustina','Kurniawan','Syahputra','Wulandari','Hakim','Nuraeni','Sopian','Gunawan',
                  'Handayani','Suryadi','Fitriani','Rosadi','Mulyadi','Safitri'])[1 + (i * 13 + i / 40) % 30] AS nama
) AS n
ON CONFLICT (peserta_didik_id) DO NOTHING;

COMMIT;

ANALYZE;
